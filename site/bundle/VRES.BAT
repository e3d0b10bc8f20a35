@ECHO OFF
REM Runs VRES.COM with the arguments given, then shows the ERRORLEVEL that
REM it returned: the page beside the screen reads that line.
C:\BIN\VRES.COM %1 %2 %3 %4 %5 %6 %7 %8 %9
IF ERRORLEVEL 3 GOTO E3
IF ERRORLEVEL 2 GOTO E2
IF ERRORLEVEL 1 GOTO E1
ECHO VRES returned ERRORLEVEL 0
GOTO END
:E1
ECHO VRES returned ERRORLEVEL 1
GOTO END
:E2
ECHO VRES returned ERRORLEVEL 2
GOTO END
:E3
ECHO VRES returned ERRORLEVEL 3
:END
