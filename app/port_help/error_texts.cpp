#include "port_help/error_texts.h"

#include "error_table_rows.h"

namespace rq {

const ErrorTexts* ErrorTableTexts(int code) noexcept
{
    for (const ErrorTexts& row : errorTableRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

}  // namespace rq
