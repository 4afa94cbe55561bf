// Builds the shipped master databases from their text rows:
// kihon_build <folder of the .tsv sets> <folder for the .MDB sets>.

#include "masters/kihon_sets.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kihon_build <tsv folder> <output folder>\n");
        return 2;
    }
    int built = 0;
    const QString problem = kihon_sets::Build(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &built);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "kihon_build: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    std::printf("kihon_build: %d master databases\n", built);
    return 0;
}
