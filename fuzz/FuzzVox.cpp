// The .vox importer of the level tools, reader and import together.
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tools/VoxImporter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  game::VoxImportOptions options;
  options.maxVoxels = 2'000;
  auto result = game::ImportVoxBytes(bytes, options);
  (void)result;
  return 0;
}
