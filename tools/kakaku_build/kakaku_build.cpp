// Builds the empty published-price database that ships with the program:
// kakaku_build <output file>.

#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

// Creates the database afresh at the given path, clearing away an earlier file first. Exits with 2
// on a wrong argument count and 1 when the creator throws.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kakaku_build <output file>\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    // The absolute path lets a bare file name resolve to the current folder.
    QDir().mkpath(QFileInfo(target).absolutePath());
    jet::RemoveDatabaseFile(target);
    try {
        jet::DatabasePtr slot;
        kelst::CreatePublishedPriceDatabase(target, slot);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "kakaku_build: %s\n", e.what());
        return 1;
    }
    return 0;
}
