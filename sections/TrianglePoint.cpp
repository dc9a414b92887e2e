#include "sections/TrianglePoint.h"

#include "app/DataStore.h"

int PointInTriangleZ(const stRndPoint* a, const stRndPoint* b, const stRndPoint* c, double x, double y,
                     double* z)
{
    const int result = ClassifyPointInTriangle(a->X, a->Y, b->X, b->Y, c->X, c->Y, x, y);
    if (result != TRI_POINT_OUTSIDE && z)
        *z = TrianglePlaneZ(a->X, a->Y, a->Z, b->X, b->Y, b->Z, c->X, c->Y, c->Z, x, y);
    return result;
}
