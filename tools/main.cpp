// vorlakin-level: the level generator, .vox importer and checker (see tools/LevelCommand.h).
#include <iostream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "tools/LevelCommand.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int code = 1;
  if (!engine::Guard("vorlakin-level", [&] { code = game::RunLevelCommand(args, std::cout, std::cerr); })) return 1;
  return code;
}
