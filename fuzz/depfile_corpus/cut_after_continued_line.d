obj.o: obj.c greet.h \
  util/text.h

greet.h:
# cut \

util/text.h: \
