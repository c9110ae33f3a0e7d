/*
 * Routes each prompt to one process-wide handler. prompt copies the handler and its context
 * together under the mutex and calls the copy once the mutex is free, and set_prompt_handler swaps
 * both under the same mutex. While no handler is set, default_prompt answers, and it turns to
 * ask_terminal only for an OK/Cancel prompt on a terminal.
 */
#include "platform/prompt.hpp"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace gk::platform {
namespace {

std::mutex g_handler_mutex;
PromptHandler g_handler = nullptr;
void* g_context = nullptr;

PromptAnswer ask_terminal() {
  std::fputs("[OK/Cancel]? ", stderr);
  std::fflush(stderr);
  char line[32];
  if (std::fgets(line, sizeof line, stdin) == nullptr) return PromptAnswer::cancel;
  // Typed "ok\r\n" becomes "ok"; without a line end the write lands on the existing terminator.
  line[std::strcspn(line, "\r\n")] = '\0';
  return strcasecmp(line, "o") == 0 || strcasecmp(line, "ok") == 0 ? PromptAnswer::ok
                                                                    : PromptAnswer::cancel;
}

}  // namespace

PromptAnswer default_prompt(void*, const char* caption, const char* text, PromptButtons buttons) {
  std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
  if (buttons == PromptButtons::ok) return PromptAnswer::ok;
  if (const char* answer = std::getenv("GEOXF_PROMPT_ANSWER"); answer != nullptr)
    return strcasecmp(answer, "ok") == 0 ? PromptAnswer::ok : PromptAnswer::cancel;
  if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) return ask_terminal();
  return PromptAnswer::cancel;
}

PromptAnswer prompt(const char* caption, const char* text, PromptButtons buttons) {
  PromptHandler handler;
  void* context;
  {
    // Held for the copy only, so a handler may itself call prompt or set_prompt_handler without
    // deadlock.
    std::lock_guard<std::mutex> hold(g_handler_mutex);
    handler = g_handler != nullptr ? g_handler : default_prompt;
    context = g_context;
  }
  const PromptAnswer answer = handler(context, caption, text, buttons);
  return buttons == PromptButtons::ok ? PromptAnswer::ok : answer;
}

void set_prompt_handler(PromptHandler handler, void* context) {
  std::lock_guard<std::mutex> hold(g_handler_mutex);
  g_handler = handler;
  g_context = handler != nullptr ? context : nullptr;
}

}  // namespace gk::platform
