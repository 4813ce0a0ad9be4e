; BEGIN MAKE
;  masm /Mx
;  link /NOI
;  begin ASM
;    START
;    IO /Zi ;io routines
;  begin OBJ
;  end make
