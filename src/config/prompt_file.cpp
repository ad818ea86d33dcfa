// Placeholder: the prompt file lands with the configuration files.
#include "config/prompt_file.h"

namespace nrv {

void CreatePromptFile(const char16_t*) {}
void ReadCapsPrompt(const char16_t*) {}

}  // namespace nrv
