// The nine exported functions.  Each is a thin entry into the library; the
// host's 16-bit text units are the library's char16_t.
#include "nrv_udt.h"

#include "api/exports/build_text.h"
#include "api/exports/export_settings.h"
#include "api/exports/library_state.h"
#include "api/exports/start_stop.h"

// Hands host calls to the start, settings and conversion code, which share library_state. Init
// loads the table that CreateUDTString converts with, and the setters write settings that the next
// conversion compares with its kept plans. The getters read that state directly.
static_assert(sizeof(UdtChar) == sizeof(char16_t), "text units are 16 bits");

namespace {
const char16_t* units(const UdtChar* s) {
    return reinterpret_cast<const char16_t*>(s);
}
}  // namespace

extern "C" {

// Each Init that returned started or already started needs its own Close; the table goes with the
// last.
NRV_UDT_API void NRV_UDT_CALL Close(void) {
    nrv::StopLibrary();
}

NRV_UDT_API int32_t NRV_UDT_CALL CreateUDTString(const UdtChar* text, UdtItem* items,
                                                 int32_t mode) {
    // The mode is stored before the text is checked, so null or empty text returns 0 yet still
    // changes it.
    return nrv::BuildText(units(text), items, mode);
}

NRV_UDT_API int32_t NRV_UDT_CALL GetNumbers(void) {
    return nrv::library_state.numbers_mode;
}

NRV_UDT_API int32_t NRV_UDT_CALL GetPunctuation(void) {
    return nrv::library_state.punctuation_level;
}

NRV_UDT_API int32_t NRV_UDT_CALL Init(const UdtChar* data_folder, int32_t language) {
    return nrv::StartLibrary(units(data_folder), language);
}

NRV_UDT_API int32_t NRV_UDT_CALL SetCharacterRanges(const UdtChar* mark_chars,
                                                    const UdtChar* blank_chars,
                                                    const UdtChar* plain_chars) {
    return nrv::SetCharacterSets(units(mark_chars), units(blank_chars), units(plain_chars));
}

NRV_UDT_API int32_t NRV_UDT_CALL SetCustomPunctuation(const UdtChar* row) {
    return nrv::SetCustomRow(units(row));
}

NRV_UDT_API int32_t NRV_UDT_CALL SetNumbers(int32_t mode) {
    return nrv::SetNumbersMode(mode);
}

NRV_UDT_API int32_t NRV_UDT_CALL SetPunctuation(int32_t level) {
    // A rejected level returns 1 and leaves the old one.
    return nrv::SetPunctuationLevel(level);
}

}  // extern "C"
