#include <cstdio>

#include "engine/Log.h"

int main() {
  engine::Log::Info("vorlakin");
  return 0;
}
