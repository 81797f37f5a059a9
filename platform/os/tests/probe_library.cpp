// A library that the loader test loads by its Windows name.
extern "C" int ProbeAnswer(int x) { return x * 2 + 1; }
