// The functions of libxlsxwriter the program calls (the spreadsheet files it writes),
// taken from the library when first called: the program is not linked to it, which
// would load and bind it and its own libraries in every start (see
// platform/fs/on_demand_library.h). Each stands for the library's function of the
// same name and declaration.

#include "platform/outside_headers.h"

#include "platform/fs/on_demand_library.h"

#include <xlsxwriter.h>

namespace {

// Names the library once for the entries below, so that they all take their functions from the
// same one. It can sit in the unnamed namespace because nothing outside this source refers to it;
// the entries themselves stand outside that namespace, since a function with internal linkage
// would not satisfy the calls made from other sources.
constexpr fs::Library kLibrary = fs::Library::XlsxWriter;

}  // namespace

// An entry gives the library, return type, function name, parameter list and the argument names to
// pass on. The two lists stand in parentheses so that their commas don't split them into further
// macro arguments. The names must repeat the parameters in order: first_row and last_row swapped
// would still compile, as both are lxw_row_t. Types must agree with xlsxwriter.h. A library
// function newly called by the program needs its own entry, as nothing is linked that would supply
// it. Rows and columns are the library's, counted from 0: cell A5, row 5 and column 1 in
// xlsx::Sheet, is row 4, column 0 here.
KELST_ON_DEMAND(kLibrary, void, format_set_align, (lxw_format * format, uint8_t alignment), (format, alignment))
KELST_ON_DEMAND(kLibrary, void, format_set_bg_color, (lxw_format * format, lxw_color_t color), (format, color))
KELST_ON_DEMAND(kLibrary, void, format_set_bold, (lxw_format * format), (format))
KELST_ON_DEMAND(kLibrary, void, format_set_bottom, (lxw_format * format, uint8_t style), (format, style))
KELST_ON_DEMAND(kLibrary, void, format_set_font_name, (lxw_format * format, const char* font_name), (format, font_name))
KELST_ON_DEMAND(kLibrary, void, format_set_font_size, (lxw_format * format, double size), (format, size))
KELST_ON_DEMAND(kLibrary, void, format_set_left, (lxw_format * format, uint8_t style), (format, style))
KELST_ON_DEMAND(kLibrary, void, format_set_num_format, (lxw_format * format, const char* num_format),
                (format, num_format))
KELST_ON_DEMAND(kLibrary, void, format_set_pattern, (lxw_format * format, uint8_t index), (format, index))
KELST_ON_DEMAND(kLibrary, void, format_set_right, (lxw_format * format, uint8_t style), (format, style))
KELST_ON_DEMAND(kLibrary, void, format_set_shrink, (lxw_format * format), (format))
KELST_ON_DEMAND(kLibrary, void, format_set_text_wrap, (lxw_format * format), (format))
KELST_ON_DEMAND(kLibrary, void, format_set_top, (lxw_format * format, uint8_t style), (format, style))
KELST_ON_DEMAND(kLibrary, char*, lxw_strerror, (lxw_error error_num), (error_num))
KELST_ON_DEMAND(kLibrary, lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
KELST_ON_DEMAND(kLibrary, lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname),
                (workbook, sheetname))
KELST_ON_DEMAND(kLibrary, lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
KELST_ON_DEMAND(kLibrary, lxw_workbook*, workbook_new, (const char* filename), (filename))
KELST_ON_DEMAND(kLibrary, void, worksheet_center_horizontally, (lxw_worksheet * worksheet), (worksheet))
KELST_ON_DEMAND(kLibrary, void, worksheet_fit_to_pages, (lxw_worksheet * worksheet, uint16_t width, uint16_t height),
                (worksheet, width, height))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_merge_range,
                (lxw_worksheet * worksheet, lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row,
                 lxw_col_t last_col, const char* string, lxw_format* format),
                (worksheet, first_row, first_col, last_row, last_col, string, format))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_repeat_rows,
                (lxw_worksheet * worksheet, lxw_row_t first_row, lxw_row_t last_row), (worksheet, first_row, last_row))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_set_column,
                (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width, lxw_format* format),
                (worksheet, first_col, last_col, width, format))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_set_footer_opt,
                (lxw_worksheet * worksheet, const char* string, lxw_header_footer_options* options),
                (worksheet, string, options))
KELST_ON_DEMAND(kLibrary, void, worksheet_set_landscape, (lxw_worksheet * worksheet), (worksheet))
KELST_ON_DEMAND(kLibrary, void, worksheet_set_margins,
                (lxw_worksheet * worksheet, double left, double right, double top, double bottom),
                (worksheet, left, right, top, bottom))
KELST_ON_DEMAND(kLibrary, void, worksheet_set_paper, (lxw_worksheet * worksheet, uint8_t paper_type),
                (worksheet, paper_type))
KELST_ON_DEMAND(kLibrary, void, worksheet_set_portrait, (lxw_worksheet * worksheet), (worksheet))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_set_row,
                (lxw_worksheet * worksheet, lxw_row_t row, double height, lxw_format* format),
                (worksheet, row, height, format))
KELST_ON_DEMAND(kLibrary, void, worksheet_set_selection,
                (lxw_worksheet * worksheet, lxw_row_t first_row, lxw_col_t first_col, lxw_row_t last_row,
                 lxw_col_t last_col),
                (worksheet, first_row, first_col, last_row, last_col))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_write_blank,
                (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, lxw_format* format),
                (worksheet, row, col, format))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_write_number,
                (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
                (worksheet, row, col, number, format))
KELST_ON_DEMAND(kLibrary, lxw_error, worksheet_write_string,
                (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
                (worksheet, row, col, string, format))
