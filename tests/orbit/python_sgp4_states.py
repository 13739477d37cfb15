#!/usr/bin/env python3
"""States from Debian's python3-sgp4, to check the project's SGP4 against.

Reads blocks of three lines on standard input: an element set's two lines, then
"start stop step" in minutes from its epoch. Writes each set's two lines, then a line per
step: the minutes, the model's error code (0 for none), the position (km) and the velocity
(km/s) in TEME, each number as Python's repr gives it, so that it reads back exactly.
The sets are taken with the WGS-72 constants and the improved operation mode ('i').

With --positions, each step's line ends at the position, written to 0.1 mm: enough for a
day's states a second apart to be written and read back within the tests' time.
"""
import sys

try:
    from sgp4.api import WGS72, Satrec
except ImportError:
    sys.exit("python3-sgp4 is missing: apt-get install python3-sgp4 (as scripts/install-deps.sh --tests does)")


def main():
    positions_only = sys.argv[1:] == ['--positions']
    lines = [line.rstrip() for line in sys.stdin if line.strip()]
    for first in range(0, len(lines), 3):
        line1, line2, steps = lines[first:first + 3]
        start, stop, step = (float(word) for word in steps.split())
        satellite = Satrec.twoline2rv(line1, line2, WGS72)
        if satellite.operationmode != 'i':
            sys.exit(f"python3-sgp4 took {line1[2:7]} in operation mode {satellite.operationmode!r}, not 'i'")
        out = [line1, line2]
        for index in range(round((stop - start) / step) + 1):
            minutes = start + index * step
            error, position, velocity = satellite.sgp4_tsince(minutes)
            if positions_only:
                out.append('%r %d %.7f %.7f %.7f' % (minutes, error, *position))
            else:
                out.append(' '.join([repr(minutes), str(error), *(repr(value) for value in (*position, *velocity))]))
        sys.stdout.write('\n'.join(out) + '\n')


main()
