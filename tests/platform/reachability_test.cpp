// Reachability: the offline option and the script switch win over the machine's interfaces.
#include "platform/desktop/desktop_reachability.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(DesktopReachability, OfflineOptionAndScriptSwitchDecide) {
  DesktopReachability net(/*force_offline=*/true);
  EXPECT_FALSE(net.reachable());
  net.set_offline(false);  // "net on"
  EXPECT_TRUE(net.reachable());
  net.set_offline(true);   // "net off"
  EXPECT_FALSE(net.reachable());
}

TEST(DesktopReachability, WithoutASettingTheInterfacesDecide) {
  DesktopReachability net;
  EXPECT_EQ(net.reachable(), network_interface_up());
}

}  // namespace
}  // namespace eng
