# Writes big.vtb for the --vtb figures of README.md: 1 GiB of 60-byte records a few seconds
# apart from 1990 on, one block of 4096 in 50 appended twice (the doubles to leave out).
import sys, random


n = (1 << 30) // 60
rnd = random.Random(1)
nets = [b'Corvanet       ', b'Meshlink       ', b'Tidewire       ']
out = open('big.vtb', 'wb')
t = 0
buf = []
import datetime
base = datetime.datetime(1990, 1, 1)
written = 0
while written < n:
    t += rnd.randint(1, 20)
    d = base + datetime.timedelta(seconds=t)
    rec = nets[t % 3] + b'%05d' % (t % 4000) + d.strftime('%y/%m/%d%H:%M:%S').encode() + b'To   304K   177K2400 5.8'
    buf.append(rec)
    written += 1
    if len(buf) == 4096:
        chunk = b''.join(buf)
        out.write(chunk)
        if rnd.randint(0, 49) == 0 and written + 4096 < n:
            out.write(chunk); written += 4096
        buf = []
out.write(b''.join(buf))
