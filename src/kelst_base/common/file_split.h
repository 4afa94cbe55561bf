#pragma once
// Cutting a file into numbered pieces <base>.000, .001 … of a chosen size, and
// putting the pieces back together, for media smaller than a backup set or an
// exchange archive.

#include "platform/vb/variant.h"

#include <QString>

#include <cstdint>

namespace ZkGlobal {

// Cuts sourcePath into pieces in targetFolder (a separator is appended when
// missing). mode 1 (and 0, which becomes 1) cuts two halves and sets pieceSize to
// half the length; mode 2 uses pieceSize. Bytes move in blocks of 10,000, so every
// piece but the last holds pieceSize rounded up to whole blocks. Pieces of the same
// base numbered beyond the new ones are removed, so a join never picks up an older
// split. Replaced and removed pieces go to the trash (a piece that is a link is
// written through, and the old content of the file it names goes there); where no
// trash takes them, one question names them all before the first piece is written
// (kelst::MayLoseForGood). Result 0 done; -1 no source file; -2 no target folder;
// -3 mode 2 with size 0; -4 mode 2 with a size beyond the file's length (pieceCount
// 1, nothing written); -5 the user kept the older pieces (いいえ): nothing written,
// nothing removed. A piece that cannot be
// written, or whose old file a trash that takes files did not take, raises
// vb::Error, that piece left as it was.
vb::Variant SplitFile(const QString& sourcePath, QString& targetFolder, std::int16_t& mode, double& pieceSize,
                      std::int32_t& pieceCount);

// Builds targetPath from the pieces <base>.000, .001 … of firstPiece's folder and
// base, up to the first missing number. Result -1 when targetPath ends in a
// separator; -2 when firstPiece or piece .000 does not exist, the target left
// untouched; otherwise Empty. The old target goes to the trash only once the whole
// file is built (a link is written through, and the old content of the file it
// names goes there; where no trash takes it, it goes for good, as the caller asked
// first). A piece that cannot be read, or an old target a trash that takes files
// did not take, raises vb::Error, the old target left as it was.
vb::Variant JoinFile(const QString& targetPath, const QString& firstPiece);

}  // namespace ZkGlobal
