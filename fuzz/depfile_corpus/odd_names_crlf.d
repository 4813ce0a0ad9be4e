obj.o: odd\ names.c sub\ dir/my\ header.h price$$list.h \
 no\#1.h col:on.h

sub\ dir/my\ header.h:

col:on.h:
