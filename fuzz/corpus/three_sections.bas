DECLARE SUB Util ()
CALL Util
END
'begin make
'  COMPILER /O
'  LINKER /NOE
'  begin BAS
'    MAIN /E     'main module

'    SUB\UTIL
'  begin OBJ
'    FAST
'  begin LIB
'    TOOLS.LIB
'end make
