# by hand
obj.o obj.d : a\\b.h \
	c.h # comment
other.o: x.h
obj.o: y.h
