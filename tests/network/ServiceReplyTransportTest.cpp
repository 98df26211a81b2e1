// A network error carries what the transport saw, for the log; it never changes how a reply
// compares or what the clients make of it.
#include <gtest/gtest.h>

#include <sstream>

#include "network/client/BaseHTTPService.h"
#include "network/client/ReplyRecords.h"
#include "tests/support/TestNetworkSettings.h"
#include "wire/UserRecords.h"

using namespace network;
using engine::HttpTransportError;

TEST(ServiceReplyTransportTest, ANetworkErrorNamesTheTransportsFailure) {
  testsupport::ScopedNetworkSettings settings{testsupport::TestNetworkConfig()};
  for (auto error : {HttpTransportError::Timeout, HttpTransportError::CouldNotConnect, HttpTransportError::Tls,
                     HttpTransportError::CouldNotResolve}) {
    engine::HttpResponse failed{error, 0, {}, "detail"};
    ServiceReply reply = BaseHTTPService::ReadReply(failed, true);
    EXPECT_EQ(reply.kind, ServiceReply::Kind::NetworkError);
    EXPECT_EQ(reply.transportError, error);
    EXPECT_EQ(reply, ServiceReply::NetworkError());  // the same reply to every rule
    EXPECT_EQ(ToCodedResponse<wire::UserResponse>(reply).ErrorMessage, std::string("NETWORK_ERROR"));
    std::ostringstream text;
    text << reply;
    EXPECT_NE(text.str().find(engine::HttpTransportErrorName(error)), std::string::npos);
  }
}
