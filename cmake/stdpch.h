// Precompiled header of the batch build's targets that do not compile against
// wxWidgets (see orbelle_batch_pch in cmake/Orbelle.cmake): the standard
// library parts most of the tree includes.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>
