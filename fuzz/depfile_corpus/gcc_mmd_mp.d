obj.o: obj.c greet.h util/text.h
greet.h:
util/text.h:
