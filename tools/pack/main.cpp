// lumora-pack: builds scene packages and shows what a package holds.
#include <cstdio>

int main() {
  std::fprintf(stderr, "lumora-pack: not built yet\n");
  return 2;
}
