// Prompts: the modal message boxes of a desktop build become one replaceable function.
//
// A prompt has a caption, a text and either an OK button or OK and Cancel. The default
// handler writes "caption: text" to standard error and answers
//   - an OK-only prompt: OK;
//   - an OK/Cancel prompt: from env GEOXF_PROMPT_ANSWER ("ok" or "cancel", any case) when set;
//     otherwise, when standard input and standard error are terminals, from a line typed there
//     ("o"/"ok" is OK, anything else Cancel); otherwise (an unattended run) Cancel.
// Cancel is the unattended default because every OK/Cancel prompt asks to go on with
// something unexpected. Tests script the answers with set_prompt_handler.
#ifndef GK_PLATFORM_PROMPT_HPP
#define GK_PLATFORM_PROMPT_HPP

namespace gk::platform {

enum class PromptButtons { ok, ok_cancel };
enum class PromptAnswer { ok, cancel };

using PromptHandler = PromptAnswer (*)(void* context, const char* caption, const char* text,
                                       PromptButtons buttons);

// Shows a prompt through the current handler and returns the answer (OK for an OK-only prompt,
// whatever a handler says).
PromptAnswer prompt(const char* caption, const char* text, PromptButtons buttons);

// Replaces the handler for the whole process; null restores the default. context is handed to
// every call of handler.
void set_prompt_handler(PromptHandler handler, void* context);

// The default handler described above (context unused).
PromptAnswer default_prompt(void* context, const char* caption, const char* text,
                            PromptButtons buttons);

}  // namespace gk::platform

#endif
