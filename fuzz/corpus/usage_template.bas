'begin make
'  path\CompilerName
'  path\LinkerName /LinkOption(s)
'  begin BAS
'    path\SourceFile /CompileOption(s)         '(main module)
'  begin OBJ
'    [path\ObjectFile]
'  begin LIB
'    [path\LibFile]
'end make
