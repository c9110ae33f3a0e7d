// plaadm: plate file administration from the command line (pla_adm_f).
//
//   plaadm b DESCRIPTION PLATEFILE     build the binary plate file from its text description
//   plaadm t PLATEFILE [TEXT]          list a plate file as text (standard output without TEXT)
//   plaadm a PAIRS [TEXT]              number the points of blocks of "x,y" pairs
//   plaadm l LINES LOOPS [TEXT]        assemble closed loops from numbered boundary lines
//
// Exit status 0 on success, 1 with pla_adm_f's message on standard error, 2 for bad usage.
#include <cstdio>
#include <cstring>

#include "geokern.h"

namespace {

int usage() {
  std::fputs("usage: plaadm b DESCRIPTION PLATEFILE | t PLATEFILE [TEXT] | a PAIRS [TEXT] | l LINES LOOPS [TEXT]\n", stderr);
  return 2;
}

struct File {
  FILE* f = nullptr;
  bool own = false;
  ~File() {
    if (own && f != nullptr) std::fclose(f);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strlen(argv[1]) != 1) return usage();
  const char mode = argv[1][0];
  File in, aux, out;
  int next = 3;
  const char* in_mode = mode == 't' ? "rb" : "r";
  in.f = std::fopen(argv[2], in_mode);
  in.own = true;
  if (in.f == nullptr) {
    std::fprintf(stderr, "plaadm: %s cannot be read\n", argv[2]);
    return 1;
  }
  if (mode == 'l') {
    if (argc < 4) return usage();
    aux.f = std::fopen(argv[3], "r");
    aux.own = true;
    if (aux.f == nullptr) {
      std::fprintf(stderr, "plaadm: %s cannot be read\n", argv[3]);
      return 1;
    }
    next = 4;
  }
  if (mode == 'b') {
    if (argc != 4) return usage();
    out.f = std::fopen(argv[3], "w+b");
  } else if (argc > next + 1) {
    return usage();
  } else if (argc == next + 1) {
    out.f = std::fopen(argv[next], "w");
  } else {
    out.f = stdout;
  }
  out.own = out.f != stdout;
  if (out.f == nullptr) {
    std::fprintf(stderr, "plaadm: %s cannot be written\n", argv[argc - 1]);
    return 1;
  }
  char report[GK_STATUS_LNG] = "";
  if (pla_adm_f(mode, in.f, aux.f, out.f, report) != 0) {
    std::fprintf(stderr, "plaadm:%s\n", report);
    return 1;
  }
  return 0;
}
