// The conference table's field definitions, in a file of their own so that
// a program without screens (kvcheck) can check a table against them.
#include "settings/conf_rec.h"

const TvarT ConfFields[CONF_NFIELDS] = {
    {"Conf_Nr", 'C', 4, 0},  {"Conf_Nm", 'C', 29, 0}, {"Sysop", 'C', 29, 0},
    {"Path", 'C', 64, 0},    {"ANSI_Nm", 'C', 8, 0},  {"ASCII_Nm", 'C', 8, 0},
    {"Seqnc", 'C', 4, 0},    {"Format", 'C', 1, 0},
};
