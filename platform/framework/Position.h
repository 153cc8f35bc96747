#pragma once
// An iteration position inside a framework collection: opaque, null when the iteration is over.

struct CollectionPosition;
using POSITION = CollectionPosition*;
