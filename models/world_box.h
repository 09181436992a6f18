// An axis-aligned box in world coordinates: around a run of a model's faces,
// around what a display list draws when it is called in the world's
// coordinates, and what a view is tested against.
#pragma once

struct WorldBox {
    double low[3] = {0, 0, 0};
    double high[3] = {0, 0, 0};
};
