#pragma once

#include <QString>

#include "data/database.h"

// Lookup queries that carry typed text. The text is bound, with % and _ taken literally.
namespace tovak {

// The LIKE pattern for "starts with the typed text".
QString LikePrefix(const QString& typed);

// "Principal List": every principal; columns "Code" and "Name".
Statement PrincipalLookup();

// "Product Item List": products whose code starts with the text, optionally of one
// principal; columns "Code" and "Name"; by code, or by principal and code (the stock card).
enum class ProductOrder { Code, PrincipalThenCode };
Statement ProductItemLookup(const QString& typed, const QString& principal = {},
                            ProductOrder order = ProductOrder::Code);
// "Product List" of the opname: prd_code, prd_name, prd_princ_code.
Statement ProductLookup(const QString& typed);
// "Product List" of the DOP and SRD screens: products with stock above 0 in the warehouse.
Statement StockProductLookup(const QString& warehouse, const QString& typed);

}  // namespace tovak
