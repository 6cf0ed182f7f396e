# What `cmake --graphviz=FILE` draws (see docs/architecture.md): the deliverables and the libraries
# they are made of, without the system's libraries, the tests and their fixture plug-ins.
set(GRAPHVIZ_GRAPH_NAME "ZentroPrint modules")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "_tests$;^fuzz_;^zt_fuzz_;^Twin;^FrameworkTwin;^HostFixture;_resources$;^GTest::;^gtest;^gmock")
