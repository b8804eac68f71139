#pragma once
// The point-in-polygon tolerance of the edge-tree walks: a query point closer than
// `pip_tolerance` to an edge lies on the boundary. 0.6 at start; PIP_TOLERANCE_SCOPE changes it
// for a while and puts the old value back when it ends, also when an exception passes.
// Process-wide; user-interface thread only.

extern double pip_tolerance;

class PIP_TOLERANCE_SCOPE {
public:
    // fine: 0.3, else the coarse 0.74.
    explicit PIP_TOLERANCE_SCOPE(bool fine) : saved_(pip_tolerance) {
        pip_tolerance = fine ? 0.3 : 0.74;
    }
    PIP_TOLERANCE_SCOPE(const PIP_TOLERANCE_SCOPE&) = delete;
    PIP_TOLERANCE_SCOPE& operator=(const PIP_TOLERANCE_SCOPE&) = delete;
    ~PIP_TOLERANCE_SCOPE() { restore(); }
    void set(double value) { pip_tolerance = value; }
    void restore() { pip_tolerance = saved_; }

private:
    double saved_;
};
