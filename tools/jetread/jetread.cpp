// kelst-jetread: reads a database file of the old Windows engine through libmdb and
// writes its tables to standard output, one record per line, for the program to
// read back. It runs as a child process, so that a malformed file that upsets the
// library ends this process and never the program.
//
//   kelst-jetread list <file>              the names of the user tables
//   kelst-jetread dump <file> [table …]    definitions and rows (every user table
//                                          when none is named)
//
// Output (UTF-8, fields separated by a tab, lines ended by a line feed):
//   K  jetread  1                        format and version, always first
//   V  <engine version 3 or 4>
//   T  <table>                           a table begins
//   C  <name>  <type code>  <size>       one per column, in stored order
//   I  <name>  <primary 0/1>  <unique 0/1>  <column> …
//   R  <value> …                         one per row; \N stands for Null
//   E  <table>  <rows read>  <rows the table holds>  <pages skipped>
//                                        the table is complete; the table's own
//                                        count and the pages of its page map that
//                                        the library passed over tell a damaged
//                                        file whose rows did not all arrive
//   Z                                    the whole output is complete
// Anything the library writes goes to standard error.
// Inside a field a backslash, tab, line feed and carriage return are written as
// \\, \t, \n and \r. Failures go to standard error with exit status 2.

// glib first: mdbtools.h includes it inside its extern "C" block, where C++
// templates of glib's headers cannot stand.
#include <glib.h>
#include <mdbtools.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Our output. The library prints notes of its own on the standard output, which
// therefore goes to standard error, where the program reads any text as a sign of
// a damaged file.
FILE* g_out = nullptr;

void put(const char* s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        switch (c) {
        case '\\': std::fputs("\\\\", g_out); break;
        case '\t': std::fputs("\\t", g_out); break;
        case '\n': std::fputs("\\n", g_out); break;
        case '\r': std::fputs("\\r", g_out); break;
        default: std::fputc(c, g_out); break;
        }
    }
}

void put(const char* s) { put(s, std::strlen(s)); }

[[noreturn]] void fail(const char* what, const char* detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail ? detail : "");
    std::exit(2);
}

bool wanted(const char* name, const std::vector<std::string>& names)
{
    if (names.empty()) return true;
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

// Numbers and dates straight from the row's bytes: the library's own texts round
// doubles and give no date outside the years it can format. Dates come as the
// engine stores them, days since 30 December 1899 with the time as the fraction.
bool rawNumber(MdbHandle* mdb, MdbColumn* col, char* out, size_t size)
{
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    if (start < 0 || len <= 0 || start + len > static_cast<int>(sizeof mdb->pg_buf)) return false;
    const unsigned char* p = mdb->pg_buf + start;
    switch (col->col_type) {
    case MDB_DOUBLE:
    case MDB_DATETIME: {
        if (len != 8) return false;
        double d;
        std::memcpy(&d, p, 8);
        std::snprintf(out, size, "%.17g", d);
        return true;
    }
    case MDB_FLOAT: {
        if (len != 4) return false;
        float f;
        std::memcpy(&f, p, 4);
        std::snprintf(out, size, "%.9g", static_cast<double>(f));
        return true;
    }
    case MDB_MONEY: {
        if (len != 8) return false;
        long long v;
        std::memcpy(&v, p, 8);
        const bool negative = v < 0;
        const unsigned long long a =
            negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        std::snprintf(out, size, "%s%llu.%04llu", negative ? "-" : "", a / 10000, a % 10000);
        return true;
    }
    default: return false;
    }
}

void dumpTable(MdbHandle* mdb, MdbCatalogEntry* entry, size_t bindSize)
{
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) fail("table", entry->object_name);
    mdb_read_columns(table);
    mdb_read_indices(table);
    // Every page the table's page map names is one of its data pages; the library
    // passes over any other without a word, and the rows on it with it.
    unsigned long skippedPages = 0;
    if (table->usage_map && table->map_sz > 0) {
        const guint32 tdefPage = static_cast<guint32>(entry->table_pg);
        gint32 page = 0;
        for (unsigned long guard = 0; guard < 1000000; ++guard) {
            page = mdb_map_find_next(mdb, table->usage_map, static_cast<unsigned int>(table->map_sz),
                                     static_cast<guint32>(page));
            if (page <= 0) break;
            if (mdb_read_alt_pg(mdb, static_cast<unsigned long>(page)) <= 0 || mdb->alt_pg_buf[0] != 0x01 ||
                static_cast<guint32>(mdb_get_int32(mdb->alt_pg_buf, 4)) != tdefPage)
                ++skippedPages;
        }
    }
    mdb_rewind_table(table);

    std::fputs("T\t", g_out);
    put(table->name);
    std::fputc('\n', g_out);

    const unsigned int count = table->num_cols;
    for (unsigned int i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        std::fputs("C\t", g_out);
        put(col->name);
        std::fprintf(g_out, "\t%d\t%d\n", col->col_type, col->col_size);
    }
    if (table->indices) {
        for (unsigned int i = 0; i < table->indices->len; ++i) {
            auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
            // Type 2 marks the half of a relationship, not an index of the table.
            if (idx->index_type == 2) continue;
            std::fputs("I\t", g_out);
            put(idx->name);
            std::fprintf(g_out, "\t%d\t%d", idx->index_type == 1 ? 1 : 0, (idx->flags & MDB_IDX_UNIQUE) ? 1 : 0);
            for (unsigned int k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                const int colNum = idx->key_col_num[k];
                if (colNum < 1 || static_cast<unsigned int>(colNum) > count) continue;
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, colNum - 1));
                std::fputc('\t', g_out);
                put(col->name);
            }
            std::fputc('\n', g_out);
        }
    }

    std::vector<std::vector<char>> buffers(count);
    std::vector<int> lengths(count, 0);
    std::vector<bool> skipped(count, false);
    for (unsigned int i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        // Pictures and other binary objects have no place in the system's files.
        skipped[i] = col->col_type == MDB_OLE || col->col_type == MDB_BINARY || col->col_type == MDB_COMPLEX;
        buffers[i].assign(bindSize + 1, '\0');
        mdb_bind_column(table, static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);
    }
    unsigned long rowsRead = 0;
    while (mdb_fetch_row(table)) {
        ++rowsRead;
        std::fputc('R', g_out);
        for (unsigned int i = 0; i < count; ++i) {
            std::fputc('\t', g_out);
            if (skipped[i] || lengths[i] <= 0) {
                std::fputs("\\N", g_out);
                continue;
            }
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            char raw[64];
            if (rawNumber(mdb, col, raw, sizeof raw)) {
                std::fputs(raw, g_out);
                continue;
            }
            const size_t n = std::min(static_cast<size_t>(lengths[i]), bindSize);
            put(buffers[i].data(), n);
        }
        std::fputc('\n', g_out);
    }
    std::fputs("E\t", g_out);
    put(table->name);
    std::fprintf(g_out, "\t%lu\t%u\t%lu\n", rowsRead, table->num_rows, skippedPages);
    mdb_free_tabledef(table);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) fail("usage", "kelst-jetread list|dump <file> [table ...]");
    const std::string command = argv[1];
    if (command != "list" && command != "dump") fail("usage", "kelst-jetread list|dump <file> [table ...]");
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) names.emplace_back(argv[i]);

    const int ours = dup(1);
    if (ours < 0 || dup2(2, 1) < 0) fail("output", "");
    g_out = fdopen(ours, "w");
    if (!g_out) fail("output", "");

    MdbHandle* mdb = mdb_open(argv[2], MDB_NOFLAGS);
    if (!mdb) fail("open", argv[2]);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb);
    // Memo fields of the system hold up to 64,000 characters: three UTF-8 bytes each.
    const size_t bindSize = 200000;
    mdb_set_bind_size(mdb, bindSize);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) fail("catalog", argv[2]);
    // Every file lists at least the engine's own system tables: a catalogue without
    // any table was not read.
    bool anyTable = false;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i)
        if (static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i))->object_type == MDB_TABLE)
            anyTable = true;
    if (!anyTable) fail("catalog", argv[2]);

    std::fputs("K\tjetread\t1\n", g_out);
    std::fprintf(g_out, "V\t%d\n", mdb->f->jet_version == MDB_VER_JET3 ? 3 : 4);
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || mdb_is_system_table(entry)) continue;
        if (!wanted(entry->object_name, names)) continue;
        if (command == "list") {
            std::fputs("T\t", g_out);
            put(entry->object_name);
            std::fputc('\n', g_out);
        } else {
            dumpTable(mdb, entry, bindSize);
        }
    }
    std::fputs("Z\n", g_out);
    std::fflush(g_out);
    mdb_close(mdb);
    return std::ferror(g_out) ? 2 : 0;
}
