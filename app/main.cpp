// The engine executable that scene packages are appended to.
int main() { return 0; }
