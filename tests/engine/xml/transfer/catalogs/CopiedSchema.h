#pragma once

#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"

namespace Zelto::Test {

/// Gives the destination the source's tables, occurrences and fields under their keys, as a paste of each catalog
/// in turn, so that references to them from other catalogs find them by id, name and UUID.
void CopySchema(CatalogTransferFixture& fixture);

}  // namespace Zelto::Test
