# The DOS batch lines that run one program and mark its run, for
# tools/dosrun and the emulated-PC tests (tests/emulated-pc/program_runs.h),
# which read the marks back:
#   === run NAME.COM TAIL
#   ...the program's output...
#   === status N
# N is the exit status caught with IF ERRORLEVEL from the highest level down
# (3 stands for 3 or more). Each user drops these # lines, puts CR LF at each
# line's end and fills in @PROGRAM@ (the DOS name, VRES), @TAIL@ (the command
# tail, its leading space included), @TO@ (">>FILE" to write all of it to
# FILE, or nothing for the console) and @LABEL@ (what keeps the labels of
# each run in one batch apart).
ECHO === run @PROGRAM@.COM@TAIL@@TO@
@PROGRAM@@TAIL@@TO@
IF ERRORLEVEL 3 GOTO S3@LABEL@
IF ERRORLEVEL 2 GOTO S2@LABEL@
IF ERRORLEVEL 1 GOTO S1@LABEL@
ECHO === status 0@TO@
GOTO E@LABEL@
:S3@LABEL@
ECHO === status 3@TO@
GOTO E@LABEL@
:S2@LABEL@
ECHO === status 2@TO@
GOTO E@LABEL@
:S1@LABEL@
ECHO === status 1@TO@
:E@LABEL@
