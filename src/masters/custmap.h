#pragma once

#include <QString>

#include "data/outcome.h"

// The page that shows a customer's shop on a road map.
namespace tovak {

// The map service's script when the settings name none.
inline constexpr char kDefaultMapScript[] = "https://maps.googleapis.com/maps/api/js?sensor=false";

// "custgps.html": the position as a marker on a road map at zoom 13, its tooltip the name.
// The coordinates take a decimal comma or point and are written with a point; the name is
// escaped for the title and for the script. Refused without a page when the position is not
// known (an empty latitude or longitude) or is not one (latitude beyond 90, longitude beyond
// 180); the page is written under a temporary name and put in place when complete.
Outcome WriteCustomerMapPage(const QString& path, const QString& latitude, const QString& longitude,
                             const QString& name, const QString& scriptAddress);

}  // namespace tovak
