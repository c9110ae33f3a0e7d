// Arbitrary text into the label reader: as a label with parameters, as a label stream, as a
// listing request, and printing whatever record a label produced.
//
// The file fallback opens the label text as a file name, so the target runs in an empty
// directory and skips texts holding '/': no input can name a file outside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "geokern.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  settabdir(GEOKERN_DATA_DIR "/");
  char dir[] = "/tmp/gk_fuzz_conv_lab_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();  // the reader's messages
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int mode = data[0] % 5;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  geo_lab lab;
  std::memset(&lab, 0xA5, sizeof lab);
  int res = 0;

  switch (mode) {
    case 0:
    case 1: {
      std::string further;
      if (mode == 1) {
        const std::size_t nl = text.find('\n');
        if (nl != std::string::npos) {
          further = text.substr(nl + 1);
          text.resize(nl);
        }
      }
      text.resize(std::strlen(text.c_str()));  // the reader sees a C string
      if (text.find('/') != std::string::npos) return 0;
      // The operation words take a stream as `further`: the stream modes below cover them.
      for (const char* op : {"input", "in_u_#", "output", "OUTPUT", "SURVEY"}) {
        if (text == op) return 0;
      }
      if (!text.empty() && (text[0] == '&' || text[0] == '*' || text[0] == '?')) {
        // A listing request writes into `further`: give it the buffer the contract asks for.
        char buf[128];
        conv_lab(text.c_str(), &lab, buf);
        return 0;
      }
      res = conv_lab(text.c_str(), &lab, further.c_str());
      break;
    }
    case 2:
    case 3: {
      FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
      if (f == nullptr) return 0;
      for (int i = 0; i < 8; ++i) {
        res = conv_lab(mode == 2 ? "input" : "in_u_#", &lab, f);
        if (res <= 0 || res == STP_LAB) break;
      }
      std::fclose(f);
      break;
    }
    default: {
      char buf[128];
      text.resize(std::strlen(text.c_str()));
      const char* ops[] = {"&", "*", "?"};
      std::string op = std::string(ops[text.size() % 3]) + text;
      conv_lab(op.c_str(), &lab, buf);
      return 0;
    }
  }

  if (res > 0 && lab.u_hdr.lab_type > 0) {
    static FILE* sink = std::fopen("/dev/null", "w");
    for (const char* p : {"output", "OUTPUT", "SURVEY"}) {
      geo_lab copy = lab;
      conv_lab(p, &copy, sink);
    }
  }
  return 0;
}
