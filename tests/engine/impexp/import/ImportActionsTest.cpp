#include "ImportFixture.h"

namespace Zelto::Test {
namespace {

using ImportActionsTest = ImportFixture;

}  // namespace
}  // namespace Zelto::Test
