namespace Utils { int SkeletonPlaceholder = 0; }
