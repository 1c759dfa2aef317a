@echo off
rem The daily run of a node on Windows: the new calls of the day's logs into netlog.vtb, then
rem the link health of every node as metrics, for the textfile collector of the Prometheus
rem exporter on this machine (set its directory below), the page of link health in health.html
rem and the table in health.txt.
rem Scheduled every morning at 06:30 by:
rem   schtasks /Create /TN "Vantorel daily" /TR "C:\Vantorel\nethist-daily.bat" /SC DAILY /ST 06:30
cd /d C:\NODE\LOGS || exit /b 2
C:\Vantorel\netcollect.exe
if errorlevel 1 exit /b 1
C:\Vantorel\nethist.exe --prometheus C:\Vantorel\textfile\nethist.prom
if errorlevel 1 exit /b 1
C:\Vantorel\nethist.exe --health --html health.html
if errorlevel 1 exit /b 1
C:\Vantorel\nethist.exe --health > health.txt
