# The DOS batch lines that run one program and show its exit status, for
# tools/dosrun and the emulated-PC tests (tests/emulated-pc/program_runs.h),
# which mark each run so as to read the marks back:
#   === run NAME.COM TAIL
#   ...the program's output...
#   === status N
# and for the page's VRES.BAT (tools/make-site), which shows the status as
# "VRES returned ERRORLEVEL N" after the report. N is the exit status caught
# with IF ERRORLEVEL from the highest level down (3 stands for 3 or more).
# Each user drops these # lines, puts CR LF at each line's end and fills in
# @RUN@ (ECHO, which names the run, or REM, which does not), @STATUS@ (the
# words before N), @PROGRAM@ (the DOS name, VRES), @TAIL@ (the command tail,
# its leading space included), @TO@ (">>FILE" to write all of it to FILE, or
# nothing for the console) and @LABEL@ (what keeps the labels of each run in
# one batch apart).
@RUN@ === run @PROGRAM@.COM@TAIL@@TO@
@PROGRAM@@TAIL@@TO@
IF ERRORLEVEL 3 GOTO S3@LABEL@
IF ERRORLEVEL 2 GOTO S2@LABEL@
IF ERRORLEVEL 1 GOTO S1@LABEL@
ECHO @STATUS@ 0@TO@
GOTO E@LABEL@
:S3@LABEL@
ECHO @STATUS@ 3@TO@
GOTO E@LABEL@
:S2@LABEL@
ECHO @STATUS@ 2@TO@
GOTO E@LABEL@
:S1@LABEL@
ECHO @STATUS@ 1@TO@
:E@LABEL@
