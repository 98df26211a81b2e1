// A singleton reserved for the iOS tracking-consent prompt; it has nothing to do on this platform.
#pragma once
#include "core/QelvSingleton.h"

namespace core {

class QelvIos14 : public QelvSingleton<QelvIos14> {};

}  // namespace core
