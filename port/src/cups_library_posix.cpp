#include "cups_library_posix.h"

#include <dlfcn.h>

namespace rq::os {

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Kept loaded until the program ends, as the libraries it links are.
const CupsLibrary* Load() noexcept
{
    void* const library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static CupsLibrary cups{};
    const bool found =
        Find(library, "httpConnect2", cups.httpConnect2) && Find(library, "httpClose", cups.httpClose) &&
        Find(library, "httpSetTimeout", cups.httpSetTimeout) && Find(library, "httpError", cups.httpError) &&
        Find(library, "httpAssembleURI", cups.httpAssembleURI) && Find(library, "cupsServer", cups.cupsServer) &&
        Find(library, "ippPort", cups.ippPort) && Find(library, "cupsEncryption", cups.cupsEncryption) &&
        Find(library, "cupsUser", cups.cupsUser) && Find(library, "cupsGetDefault2", cups.cupsGetDefault2) &&
        Find(library, "cupsDoRequest", cups.cupsDoRequest) && Find(library, "cupsLastError", cups.cupsLastError) &&
        Find(library, "cupsLastErrorString", cups.cupsLastErrorString) &&
        Find(library, "ippNewRequest", cups.ippNewRequest) && Find(library, "ippAddString", cups.ippAddString) &&
        Find(library, "ippAddStrings", cups.ippAddStrings) && Find(library, "ippDelete", cups.ippDelete) &&
        Find(library, "ippFirstAttribute", cups.ippFirstAttribute) &&
        Find(library, "ippNextAttribute", cups.ippNextAttribute) && Find(library, "ippGetName", cups.ippGetName) &&
        Find(library, "ippGetGroupTag", cups.ippGetGroupTag) && Find(library, "ippGetCount", cups.ippGetCount) &&
        Find(library, "ippGetString", cups.ippGetString) && Find(library, "ippGetInteger", cups.ippGetInteger) &&
        Find(library, "ippGetBoolean", cups.ippGetBoolean) && Find(library, "cupsCreateJob", cups.cupsCreateJob) &&
        Find(library, "cupsStartDocument", cups.cupsStartDocument) &&
        Find(library, "cupsWriteRequestData", cups.cupsWriteRequestData) &&
        Find(library, "cupsFinishDocument", cups.cupsFinishDocument) &&
        Find(library, "cupsCancelJob2", cups.cupsCancelJob2);
    return found ? &cups : nullptr;
}

}  // namespace

const CupsLibrary* Cups() noexcept
{
    static const CupsLibrary* const cups = Load();
    return cups;
}

}  // namespace rq::os
