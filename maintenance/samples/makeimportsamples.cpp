// makeimportsamples <folder>: writes the sample workbooks of the spreadsheet import (sample1.xlsx
// to sample4.xlsx) into the folder beside the program.
#include "maintenance/importsamples.h"

#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeimportsamples <folder>\n");
        return 2;
    }
    QString error;
    if (!excelimport::writeSampleWorkbooks(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "makeimportsamples: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
