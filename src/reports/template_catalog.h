#pragma once

/// A print template code of GG_DJ with its name and default file name.
struct TemplateRow
{
    const char* code;
    const char* name;
    const char* file;
};

/// Every template code a data file holds, in the order new files list them.
/// The setup tool writes them into a new data file; the account-set upgrade
/// adds the ones an older data file lacks.
const TemplateRow* templateRows(int* count);
