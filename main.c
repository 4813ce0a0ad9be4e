/* BEGIN MAKE
'  ./slow -c
'  ./slowlink
'  begin c
'    main.c -o main.o
'    a.c -o a.o
'  begin o
'end make
*/
