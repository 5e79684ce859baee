# Writes OUTPUT, a C++ source that holds every language file of FILES as a raw string literal, named by
# the file's stem (the language's raw value).
set(_entries "")
foreach(_file IN LISTS FILES)
    get_filename_component(_language ${_file} NAME_WE)
    file(READ ${_file} _text)
    if(_text MATCHES "\\)l10n\"")
        message(FATAL_ERROR "${_file} holds the raw string delimiter )l10n\"")
    endif()
    string(APPEND _entries "    {\"${_language}\", R\"l10n(${_text})l10n\"},\n")
endforeach()
if(_entries STREQUAL "")
    set(_body "std::span<const L10nFile> L10n::shippedFiles() { return {}; }")
else()
    set(_body "namespace {
const L10nFile shippedL10nFiles[] = {
${_entries}};
} // namespace

std::span<const L10nFile> L10n::shippedFiles() { return shippedL10nFiles; }")
endif()
set(_content "// Generated from core/text/l10n/*.json at build time; edit those files instead.
#include \"core/text/L10n.h\"

#include <span>

namespace corvane::core {

${_body}

} // namespace corvane::core
")
file(WRITE ${OUTPUT}.tmp "${_content}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
