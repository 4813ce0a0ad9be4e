obj.o OBJ.D: c:/src/obj.c C:\inc\x.h dos\path.h tab\	name.h a\\
b.h
c:/src/x.h: y.h
OBJ.O:z.h $$p.h
