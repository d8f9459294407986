// Stand-ins for what this folder does not do yet. Each gives what it would with its feature unused.
