// The directions' cosines and sines, fixed once for every machine.
#pragma once

struct AngleTableType {
    double cosTable[256];
    double sinTable[256];
};

// Made by scripts/make-angle-table.py: the nearest double to each true value.
extern const AngleTableType ExactAngleTable;
