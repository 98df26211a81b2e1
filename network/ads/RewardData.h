// The price of one ad view: its Game Points and the eCPM it was priced at.
#pragma once
#include "wire/Decimal.h"

namespace network {

struct RewardData {
  int points = 0;
  wire::Decimal eCPM;
};

}  // namespace network
