// Small value types shared by models, particles and the scene passes.
#pragma once

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vector2 {
    float u = 0.0f;
    float v = 0.0f;
};
