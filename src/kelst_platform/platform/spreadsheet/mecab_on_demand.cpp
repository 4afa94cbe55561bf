// The functions of MeCab the program calls (the kana readings), taken from the library
// when first called: the program is not linked to it, which would load and bind it in
// every start (see platform/fs/on_demand_library.h). Each stands for the library's
// function of the same name and declaration.

#include "platform/outside_headers.h"

#include "platform/fs/on_demand_library.h"

#include <mecab.h>

namespace {

constexpr fs::Library kLibrary = fs::Library::MeCab;

}  // namespace

KELST_ON_DEMAND(kLibrary, mecab_t*, mecab_new, (int argc, char** argv), (argc, argv))
KELST_ON_DEMAND(kLibrary, const char*, mecab_strerror, (mecab_t * m), (m))
KELST_ON_DEMAND(kLibrary, void, mecab_destroy, (mecab_t * m), (m))
KELST_ON_DEMAND(kLibrary, const mecab_node_t*, mecab_sparse_tonode2, (mecab_t * m, const char* text, size_t size),
                (m, text, size))
